# The functions with which a folder declares its sources, tests and benchmarks. A folder's targets are named after its
# path: src/engine/style is src_engine_style, and tests/engine/style is test_engine_style.

include(GoogleTest)

# Generated files of a layer go to ${TF_GENERATED_DIR}/<layer>/ and are included like its other headers.
set(TF_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

# Adds every folder below this one, at any depth, that has a CMakeLists.txt.
function(tf_add_subfolders)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        if(NOT folder STREQUAL CMAKE_CURRENT_SOURCE_DIR)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

function(_tf_folder_name root out)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR}/${root} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name ${path})
    set(${out} ${name} PARENT_SCOPE)
endfunction()

function(_tf_current_layer out)
    _tf_folder_name(src name)
    string(REGEX MATCH "^[a-z]+" layer ${name})
    set(${out} ${layer} PARENT_SCOPE)
endfunction()

# Precompiled sets of system headers: pch_standard, pch_protobuf and pch_tests.
function(_tf_add_precompiled name)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
    add_library(pch_${name} OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
    set(headers algorithm array atomic cassert chrono cmath cstddef cstdint cstring deque functional limits list map
                memory mutex optional set shared_mutex span sstream string string_view unordered_map unordered_set
                utility variant vector ${ARGN})
    list(TRANSFORM headers REPLACE "(.+)" "<\\1>")
    target_precompile_headers(pch_${name} PRIVATE ${headers})
endfunction()

# Tests and their fixtures are never optimised, which halves the time of a release build.
set(TF_TEST_OPTIONS -O0)

_tf_add_precompiled(standard)
_tf_add_precompiled(protobuf google/protobuf/message.h google/protobuf/generated_message_reflection.h
                    google/protobuf/generated_message_util.h google/protobuf/extension_set.h
                    google/protobuf/repeated_field.h google/protobuf/unknown_field_set.h)
_tf_add_precompiled(tests filesystem fstream thread gtest/gtest.h gmock/gmock.h)
target_compile_options(pch_tests PRIVATE ${TF_TEST_OPTIONS})
target_link_libraries(pch_tests PRIVATE GTest::gmock)

# tf_add_layer(<folder> <library> [ABOVE <folder>] [LIBRARIES ...])
# Makes the shared library of src/<folder>. Its include path holds links to its own folder and those below it and
# nothing else, so including a higher layer does not compile.
function(tf_add_layer layer library)
    cmake_parse_arguments(ARG "" "ABOVE" "LIBRARIES" ${ARGN})
    set(root ${PROJECT_BINARY_DIR}/layers/${layer})
    file(MAKE_DIRECTORY ${root} ${TF_GENERATED_DIR}/${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)

    add_custom_target(${layer}_generated)
    add_library(${layer}_headers INTERFACE)
    target_include_directories(${layer}_headers INTERFACE ${root} ${TF_GENERATED_DIR})
    add_dependencies(${layer}_headers ${layer}_generated)

    add_library(${library} SHARED ${PROJECT_BINARY_DIR}/empty.cpp)
    set_target_properties(${layer}_generated PROPERTIES TF_LIBRARY ${library})
    target_link_libraries(${library} PUBLIC $<BUILD_INTERFACE:${layer}_headers> PRIVATE ${ARG_LIBRARIES})
    target_link_options(${library} PRIVATE LINKER:--no-undefined LINKER:-Bsymbolic-functions
                        LINKER:--version-script=${TF_EXPORTS_SCRIPT})
    set_target_properties(${library} PROPERTIES LINK_DEPENDS ${TF_EXPORTS_SCRIPT})

    if(ARG_ABOVE)
        get_target_property(lower ${ARG_ABOVE}_generated TF_LIBRARY)
        target_link_libraries(${library} PUBLIC ${lower})
        target_link_libraries(${layer}_headers INTERFACE ${ARG_ABOVE}_headers)
        add_dependencies(${layer}_generated ${ARG_ABOVE}_generated)
    endif()
endfunction()

# tf_add_sources(<file>... [PRECOMPILE protobuf])
# Adds this folder's sources to the library of its layer.
function(tf_add_sources)
    cmake_parse_arguments(ARG "" "PRECOMPILE" "" ${ARGN})
    if(NOT ARG_PRECOMPILE)
        set(ARG_PRECOMPILE standard)
    endif()
    _tf_folder_name(. target)
    _tf_current_layer(layer)
    get_target_property(library ${layer}_generated TF_LIBRARY)

    add_library(${target} OBJECT ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE ${layer}_headers)
    target_precompile_headers(${target} REUSE_FROM pch_${ARG_PRECOMPILE})
    target_sources(${library} PRIVATE $<TARGET_OBJECTS:${target}>)
endfunction()

# tf_add_generated(<output>...)
# Has these outputs of this folder's custom commands made before anything in this layer or above it is compiled.
function(tf_add_generated)
    _tf_folder_name(. target)
    _tf_current_layer(layer)
    add_custom_target(${target}_outputs DEPENDS ${ARGN})
    add_dependencies(${layer}_generated ${target}_outputs)
endfunction()

# tf_include_rapidjson(<file>...)
# Marks this folder's files that include RapidJSON's documents. Its string reference assigns to a const member in a
# function that nothing calls, which clang refuses unless the bodies of templates are read only when they are used;
# and its stack adds to a null pointer before its first block, which clang's checks would stop at.
function(tf_include_rapidjson)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS
                                    "-fdelayed-template-parsing;-Wno-delayed-template-parsing-in-cxx20;-fno-sanitize=pointer-overflow")
    endif()
endfunction()

# tf_add_fixtures(<file>...)
# Makes the fixtures of one layer, in tests/support/<layer>; the tests of that layer and those above link them.
function(tf_add_fixtures)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME layer)
    target_sources(fixtures_${layer} PRIVATE ${ARGN})
endfunction()

# The test programs whose tests start threads, which the data race checks run (scripts/test threads).
add_custom_target(thread_tests)

# tf_add_tests(LABEL <label> [THREADS] SOURCES <file>...)
# Makes this folder's test program, linked with its layer and that layer's fixtures. THREADS says that its tests start
# threads: they have the label `threads` too, and the target thread_tests builds the program.
function(tf_add_tests)
    cmake_parse_arguments(ARG "THREADS" "LABEL" "SOURCES" ${ARGN})
    _tf_folder_name(tests name)
    string(REGEX MATCH "^[a-z]+" layer ${name})

    add_executable(test_${name} ${ARG_SOURCES})
    set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin)
    target_link_libraries(test_${name} PRIVATE test_main fixtures_${layer})
    target_compile_options(test_${name} PRIVATE ${TF_TEST_OPTIONS})
    target_precompile_headers(test_${name} REUSE_FROM pch_tests)
    set(properties LABELS ${ARG_LABEL} TIMEOUT 600)
    if(TF_TEST_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT ${TF_TEST_ENVIRONMENT})
    endif()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES ${properties})
    if(ARG_THREADS)
        add_dependencies(thread_tests test_${name})
        # The properties above go to every test alike, and a list in them would be split into further properties;
        # this runs once the program's tests are listed, and gives them both labels.
        set(labelling ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_labels.cmake)
        file(CONFIGURE OUTPUT ${labelling} CONTENT [=[
if(test_@name@_TESTS)
    set_tests_properties(${test_@name@_TESTS} PROPERTIES LABELS "@ARG_LABEL@;threads")
endif()
]=] @ONLY)
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labelling})
    endif()
endfunction()

# tf_add_benchmark(<name> [LAYER <folder>] SOURCES <file>...)
# Makes the program bench/bin/bench_<name>, which links the engine and its fixtures unless a lower layer is named.
function(tf_add_benchmark name)
    cmake_parse_arguments(ARG "" "LAYER" "SOURCES" ${ARGN})
    if(NOT ARG_LAYER)
        set(ARG_LAYER engine)
    endif()
    add_executable(bench_${name} ${ARG_SOURCES})
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench/bin)
    target_link_libraries(bench_${name} PRIVATE fixtures_${ARG_LAYER} benchmark::benchmark_main)
    add_dependencies(benchmarks bench_${name})
endfunction()
