# qlx_add_leak_suppressions()
# In sanitizer and fuzz builds every program gets scripts/lsan.supp compiled in as LeakSanitizer's
# default suppressions, so that no way of running it (ctest, the scripts, a test that starts a
# player, test discovery during the build) reports the lasting memory of system libraries. Called
# once at the end of the top folder, when every target exists.
function(qlx_add_leak_suppressions)
  set(list_file ${PROJECT_SOURCE_DIR}/scripts/lsan.supp)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^leak:")
  list(JOIN lines "\\n" suppressions)
  set(source ${PROJECT_BINARY_DIR}/LeakSuppressions.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT [=[
// Made from scripts/lsan.supp by cmake/LeakSuppressions.cmake.
extern "C" const char* __lsan_default_suppressions()
{
    return "@suppressions@\n";
}
]=] @ONLY)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE ${source})
      endif()
    endforeach()
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
endfunction()
