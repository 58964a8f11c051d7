# Helpers the folders of the build share.

# qlx_library(NAME [FOLDERS DIR...] [EXCLUDE REGEX...] [LINK ITEM...])
# The static library NAME made of the .cpp files of the calling folder (or of the FOLDERS below
# it), less those whose path matches one of the EXCLUDE patterns (src/empty.cpp when none is left,
# so that a folder can be laid out before it has code). Its public include folder is src/ and it
# links LINK publicly.
function(qlx_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;EXCLUDE;LINK")
  if(NOT arg_FOLDERS)
    set(arg_FOLDERS .)
  endif()
  set(sources)
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  foreach(pattern IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/src/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINK})
endfunction()

# qlx_add_folders([FOLDER...])
# Adds each of the folders (relative to the calling folder, in the order given) that holds a
# CMakeLists.txt; the others are passed over.
function(qlx_add_folders)
  foreach(dir IN LISTS ARGN)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# qlx_add_subfolders()
# Adds every folder right below the calling folder that holds a CMakeLists.txt, by name.
function(qlx_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  qlx_add_folders(${dirs})
endfunction()
