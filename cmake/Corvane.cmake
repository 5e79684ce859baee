# Shared helpers for Corvane's module and test targets.

# Warnings for Corvane's own code (not for third-party headers).
function(corvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    if(CORVANE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# corvane_module(NAME <target> [DIR <folder>] [SUBDIRS ...] [DEPS ...]): a static library of every source in
# the folder and its sub-folders. With SUBDIRS, only the folder itself and the named sub-folders (with theirs)
# count, for a folder whose other sub-folders build targets of their own.
function(corvane_module)
    cmake_parse_arguments(ARG "" "NAME;DIR" "SUBDIRS;DEPS" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    if(ARG_SUBDIRS)
        file(GLOB _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
        foreach(sub ${ARG_SUBDIRS})
            file(GLOB_RECURSE _sub CONFIGURE_DEPENDS ${ARG_DIR}/${sub}/*.cpp)
            list(APPEND _sources ${_sub})
        endforeach()
    else()
        file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    endif()
    add_library(${ARG_NAME} STATIC ${_sources})
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
    corvane_warnings(${ARG_NAME})
endfunction()

# corvane_test(NAME <exe> LIBS ...): one GoogleTest executable of every source in the calling folder and its
# sub-folders.
function(corvane_test)
    cmake_parse_arguments(ARG "" "NAME" "LIBS" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    add_executable(${ARG_NAME} ${_sources})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(TARGET corvane_test_support)
        target_link_libraries(${ARG_NAME} PRIVATE corvane_test_support)
    endif()
    corvane_warnings(${ARG_NAME})
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
