# Language level, warnings and Qt defines shared by every target.
add_library(kpxml_common INTERFACE)
target_compile_features(kpxml_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(kpxml_common INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor)
target_compile_definitions(kpxml_common INTERFACE
    QT_USE_QSTRINGBUILDER
    QT_RESTRICTED_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
target_include_directories(kpxml_common INTERFACE ${PROJECT_SOURCE_DIR}/src)

# The sanitizers of the test build and of the fuzz targets. Float-to-integer overflow is named:
# not every compiler counts it in -fsanitize=undefined (GCC leaves it out). No report is recovered
# from, so a test or a fuzzing run stops at the first one. The fuzz targets also instrument every
# library for coverage; only their executables link libFuzzer's main (fuzz/CMakeLists.txt).
if(KPXML_SANITIZE OR KPXML_FUZZ)
    set(sanitizers address,undefined,float-cast-overflow)
    set(instrumented ${sanitizers})
    if(KPXML_FUZZ)
        set(instrumented fuzzer-no-link,${sanitizers})
    endif()
    target_compile_options(kpxml_common INTERFACE
        -fsanitize=${instrumented} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(kpxml_common INTERFACE -fsanitize=${sanitizers})
endif()

# One test executable per test file, registered with CTest.
function(kpxml_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kpxml_common Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT QT_QPA_PLATFORM=offscreen
        TIMEOUT 300)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    # The tests of the amounts run once more with the software 80-bit type: one target builds them.
    if("amounts" IN_LIST ARG_LABELS)
        if(NOT TARGET amount_tests)
            add_custom_target(amount_tests)
        endif()
        add_dependencies(amount_tests ${name})
    endif()
endfunction()
