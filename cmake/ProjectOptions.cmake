# Every library warns alike and sees the repository root as include root. Warnings are errors
# where QUILLMERE_WERROR is on (the project's scripts and CI turn it on): off by default, so that
# a newer compiler's new warning does not stop a packager's or a user's build.
add_library(quillmere_options INTERFACE)
target_compile_options(quillmere_options INTERFACE -Wall -Wextra)
if(QUILLMERE_WERROR)
    target_compile_options(quillmere_options INTERFACE -Werror)
endif()
target_include_directories(quillmere_options INTERFACE ${CMAKE_SOURCE_DIR})

# Debian's hardening for every build (dpkg-buildflags with hardening=+all): a strong stack
# protector, checked format strings, immediate binding behind a read-only relocation table, and
# a position-independent executable. The checked libc calls need the optimiser, so a Debug build
# goes without them; a compiler that defines its own level gets this one.
target_compile_options(quillmere_options INTERFACE
    -fstack-protector-strong -Wformat -Werror=format-security
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
target_link_options(quillmere_options INTERFACE -Wl,-z,relro -Wl,-z,now)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

if(QUILLMERE_SANITIZE)
    target_compile_options(quillmere_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(quillmere_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUILLMERE_SANITIZE_THREADS)
    if(QUILLMERE_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer do not build together")
    endif()
    target_compile_options(quillmere_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(quillmere_options INTERFACE -fsanitize=thread)
endif()

# quillmere_library(NAME SOURCES... DEPENDS libs...)
function(quillmere_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC quillmere_options ${ARG_DEPENDS})
endfunction()
