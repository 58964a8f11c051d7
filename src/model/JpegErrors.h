#pragma once
// The error manager every use of libjpeg installs. libjpeg reports fatal errors through a
// callback that must not return; this one jumps back to the setjmp on SJpegErrors::jump, so the
// frame that calls setjmp must hold nothing with a destructor between the setjmp and the jump.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace qlx {

struct SJpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] inline void JumpOnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<SJpegErrors*>(info->err)->jump, 1);
}

// libjpeg's standard manager in errors, with fatal errors jumping to errors.jump; the result
// goes into the codec's err field.
inline jpeg_error_mgr* UseJpegErrors(SJpegErrors& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.base);
    manager->error_exit = JumpOnJpegError;
    return manager;
}

} // namespace qlx
