# Shared helpers for Corvane's module and test targets.

# Warnings for Corvane's own code (not for third-party headers).
function(corvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    if(CORVANE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

option(CORVANE_UNITY "Compile each library's and test program's sources in batches" ON)

# Sources compiled in batches share the parsing and the template code of the headers they include, which is
# most of a compile here. A source that cannot share a batch (a helper of the same name in another source of the
# batch) compiles alone with SKIP_UNITY_BUILD_INCLUSION.
set(CORVANE_UNITY_ALONE
    Corvane/autogroup/AutoGroupingWindows.cpp
    Corvane/engine/EngineChecks.cpp
    Corvane/input/DragInput.cpp
    CorvaneUI/report/ReportForm.cpp
    core/log/EventLog.cpp
    core/report/ReportText.cpp
    desk/DeskControlInput.cpp
    desk/Snapshot.cpp
    platform/appkit/Bundle.cpp
    platform/appkit/FilePanel.cpp
    platform/appkit/Popover.cpp
    platform/appkit/Symbol.cpp
    platform/appkit/SystemColor.cpp
    platform/dispatch/Scheduler.cpp
    tests/app/autogroup/AutoGroupingTest.cpp
    tests/app/engine/DragFixture.cpp
    tests/app/engine/EngineBarTest.cpp
    tests/app/engine/EngineCommandsTest.cpp
    tests/app/engine/EngineExtrasTest.cpp
    tests/app/engine/EnginePresetsTest.cpp
    tests/app/engine/EngineStateTest.cpp
    tests/app/hub/EndToEndTest.cpp
    tests/app/hub/FrontGroupLookupTest.cpp
    tests/app/hub/InteractionTest.cpp
    tests/app/input/DragInputTest.cpp
    tests/app/input/EventTapTest.cpp
    tests/app/input/HotkeyInputTest.cpp
    tests/app/input/SharedTest.cpp
    tests/app/session/FindTabsTest.cpp
    tests/app/session/PresetDocumentsTest.cpp
    tests/app/session/SessionTest.cpp
    tests/app/shell/AppShellGuardianTest.cpp
    tests/app/shell/AppShellQuitTest.cpp
    tests/app/shell/AppShellStartTest.cpp
    tests/app/shell/AppShellTest.cpp
    tests/app/shell/ShellFixture.cpp
    tests/app/watch/SpaceSwitchTest.cpp
    tests/app/watch/WindowWatchTest.cpp
    tests/appkit/AccessibilityTest.cpp
    tests/appkit/AlertTest.cpp
    tests/appkit/AnimationTest.cpp
    tests/appkit/AppearanceTest.cpp
    tests/appkit/DesktopRoutingTest.cpp
    tests/appkit/FilePanelTest.cpp
    tests/appkit/MenuTest.cpp
    tests/appkit/WindowInputTest.cpp
    tests/ax/AXWindowFrameTest.cpp
    tests/ax/AXWindowTest.cpp
    tests/ax/RestoreTest.cpp
    tests/ax/WindowServerViewDesktopTest.cpp
    tests/core/common/UuidTest.cpp
    tests/core/decide/AutoGroupDecisionTest.cpp
    tests/core/decide/WindowEligibilityTest.cpp
    tests/core/install/MoveToApplicationsTest.cpp
    tests/core/log/DebugFlagTest.cpp
    tests/core/log/SlowLogTest.cpp
    tests/core/model/PinningTest.cpp
    tests/core/model/SplitTest.cpp
    tests/core/model/StripGeometryTest.cpp
    tests/core/model/TabGroupTest.cpp
    tests/core/report/ReportRequestTest.cpp
    tests/core/report/ReportTextTest.cpp
    tests/core/store/AppendHandleTest.cpp
    tests/core/store/SavedGroupMatchingTest.cpp
    tests/core/store/SavedGroupTest.cpp
    tests/core/store/SavedStateTest.cpp
    tests/core/store/SessionFileTest.cpp
    tests/core/store/SettingsStoreTest.cpp
    tests/core/store/SettingsTest.cpp
    tests/core/store/StateFileWriterTest.cpp
    tests/core/store/StoredFileTest.cpp
    tests/desk/DeskViewTest.cpp
    tests/desk/ImageBuffersTest.cpp
    tests/platform/DesktopInputTest.cpp
    tests/platform/DesktopTest.cpp
    tests/platform/DesktopWindowServerTest.cpp
    tests/platform/EventTest.cpp
    tests/platform/ValueTest.cpp
    tests/platform/system/ChildProcessTest.cpp
    tests/ui/finder/TabFinderTest.cpp
    tests/ui/settings/RuleListEditorTest.cpp
    tests/ui/settings/SettingsGeneralPaneTest.cpp
    tests/ui/strip/NamePromptTest.cpp
    tests/ui/strip/StripTabBarTest.cpp)

function(corvane_unity target)
    if(NOT CORVANE_UNITY)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A batch includes its sources as headers: a test fixture in an anonymous namespace is no fault there.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    get_target_property(_sources ${target} SOURCES)
    foreach(source ${_sources})
        file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${source})
        if(_relative IN_LIST CORVANE_UNITY_ALONE OR source MATCHES "^${CMAKE_BINARY_DIR}/")
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# Sources that spell their own path (test assertions, assert) name it relative to the clone: a batch includes its
# sources by absolute path, so each clone's compile would differ from the cached one.
function(corvane_relative_file_names target)
    target_compile_options(${target} PRIVATE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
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
    corvane_unity(${ARG_NAME})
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
    corvane_unity(${ARG_NAME})
    if(TARGET corvane_test_support)
        target_link_libraries(${ARG_NAME} PRIVATE corvane_test_support)
    endif()
    corvane_warnings(${ARG_NAME})
    corvane_relative_file_names(${ARG_NAME})
    corvane_test_suites(${ARG_NAME})
endfunction()

# One ctest test per GoogleTest suite of the program, found when ctest runs (cmake/GTestSuites.cmake).
function(corvane_test_suites target)
    set(_include ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    file(GENERATE OUTPUT ${_include} CONTENT "set(_exe \"$<TARGET_FILE:${target}>\")
set(_program ${target})
set(_environment QT_QPA_PLATFORM=offscreen)
include(\"${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
