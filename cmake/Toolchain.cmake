# Language level, warnings, the linker and the compiler cache.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

# Programs are compiled like the libraries, so that both can use one precompiled header.
set(CMAKE_CXX_COMPILE_OPTIONS_PIE -fPIC)

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -fno-semantic-interposition)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 raises these inside optimised standard containers where nothing is wrong.
    add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-stringop-overread
                        -Wno-array-bounds -Wno-free-nonheap-object)
endif()
if(TF_WERROR)
    add_compile_options(-Werror)
endif()

if(TF_SANITIZERS)
    add_compile_options(-fsanitize=${TF_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${TF_SANITIZERS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # The layers are shared libraries, so every program and library shares one runtime of the checks, as with
        # GCC; programs find it beside the compiler.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                        OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        cmake_path(GET runtime PARENT_PATH runtime_dir)
        add_link_options(-shared-libsan LINKER:-rpath,${runtime_dir})
    endif()
endif()

# Fuzzing instruments every object for coverage; only the fuzz targets link libFuzzer's main.
if(TF_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TF_FUZZ needs clang and its libFuzzer: use the fuzz preset")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
    # The fuzz targets link libFuzzer as a plain archive: through -fsanitize=fuzzer it would bring the C++ library in
    # ahead of the checks' runtime, which must be the first library that a program loads.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.fuzzer-x86_64.a
                    OUTPUT_VARIABLE TF_LIBFUZZER OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# The data race checks are told what they report wrongly in third-party code, and give both stacks of a possible
# deadlock; a report fails the test, whose program then ends with 66. ctest sets this for every test.
if(TF_SANITIZERS MATCHES "thread")
    set(TF_TEST_ENVIRONMENT
        TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/thread.supp:second_deadlock_stack=1:exitcode=66)
endif()

find_program(TF_MOLD mold)
if(TF_MOLD)
    # Where a program's thread-local data is all zero-filled and would end on a page boundary, mold 1.10 starts the
    # range that is made read-only after relocation on a page that no segment maps, and the loader refuses the program
    # ("cannot apply additional memory protection after relocation"). Segments that start on pages of their own avoid
    # that, for a few kilobytes of padding.
    add_link_options(-fuse-ld=mold LINKER:-z,separate-loadable-segments)
endif()
add_link_options(LINKER:--as-needed)
set(CMAKE_CXX_LINKER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/link-with-placeholders)

# These settings let every checkout on a machine share objects, precompiled headers included.
find_program(TF_CCACHE ccache)
if(TF_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${TF_CCACHE})
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()
