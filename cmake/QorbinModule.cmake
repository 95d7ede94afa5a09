# Shared build settings and the helpers every folder uses.
#
#   qorbin_module(<name> SOURCES ... [LIBS ...])
#       A static library qorbin_<name> for one src/ folder. Modules call each other
#       freely; the program and the tests link all of them as one group, so the
#       order of modules never matters.
#   qorbin_tests(<label> SOURCES ... [LIBS ...])
#       One GoogleTest executable for a tests/ folder; every test carries <label>.

add_library(qorbin_common INTERFACE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/sourcedir.h.in ${PROJECT_BINARY_DIR}/generated/qorbin_sourcedir.h @ONLY)
target_include_directories(qorbin_common INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}
                           ${PROJECT_BINARY_DIR}/generated)
target_link_libraries(qorbin_common INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network)
target_compile_options(qorbin_common INTERFACE -Wall -Wextra -Wno-maybe-uninitialized $<$<BOOL:${QORBIN_WERROR}>:-Werror>)
target_compile_definitions(qorbin_common INTERFACE
  QT_NO_KEYWORDS_FOR_SIGNALS QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER
  QORBIN_VERSION="${PROJECT_VERSION}"
  QORBIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} QORBIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  QORBIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(QORBIN_SANITIZE)
  target_compile_options(qorbin_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qorbin_common INTERFACE -fsanitize=address,undefined)
endif()

set_property(GLOBAL PROPERTY QORBIN_MODULES "")

set(QORBIN_PCH <QtCore/QByteArray> <QtCore/QString> <QtCore/QHash> <QtCore/QMap>
    <QtCore/QVector> <QtCore/QObject> <QtCore/QTimer> <QtWidgets/QWidget>
    <functional> <memory> <string> <vector>)

# One precompiled header for all modules and one for all test programs: a header per
# target costs ~130 MB of disk and a compile each, for the same bytes every time.
add_library(qorbin_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(qorbin_pch PUBLIC qorbin_common)
target_precompile_headers(qorbin_pch PRIVATE ${QORBIN_PCH})
add_library(qorbin_testpch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(qorbin_testpch PUBLIC qorbin_common GTest::gtest GTest::gmock Qt6::Test)
target_precompile_headers(qorbin_testpch PRIVATE ${QORBIN_PCH} <gtest/gtest.h>)
# Qt Test defines its target's build and source folders, which differ per test program and would
# make the shared header unusable; no test looks test data up through it.
target_compile_options(qorbin_testpch PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

function(qorbin_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(qorbin_${name} STATIC ${M_SOURCES})
  target_link_libraries(qorbin_${name} PUBLIC qorbin_common ${M_LIBS})
  target_precompile_headers(qorbin_${name} REUSE_FROM qorbin_pch)
  set_property(GLOBAL APPEND PROPERTY QORBIN_MODULES qorbin_${name})
endfunction()

# Links every module as one rescanned group (modules refer to each other in cycles), and
# the composition root's wiring object, which sets the core's hooks (src/app/wiring.cpp).
function(qorbin_link_all target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:qorbin_wiring>)
  get_property(mods GLOBAL PROPERTY QORBIN_MODULES)
  list(JOIN mods "," modlist)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${modlist}>")
  foreach(m IN LISTS mods)
    get_target_property(libs ${m} LINK_LIBRARIES)
    if(libs)
      target_link_libraries(${target} PRIVATE ${libs})
    endif()
  endforeach()
endfunction()

function(qorbin_tests label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  set(exe test_${label})
  add_executable(${exe} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE qorbin_testsupport GTest::gtest GTest::gmock Qt6::Test ${T_LIBS})
  target_precompile_headers(${exe} REUSE_FROM qorbin_testpch)
  target_compile_options(${exe} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  set_property(GLOBAL APPEND PROPERTY QORBIN_TEST_EXES ${exe})
  # Suites named "...Child" are the second halves of other tests, run by them in a child
  # program: they are no tests of their own.
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*Child.*"
    PROPERTIES LABELS ${label}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QORBIN_BUILD_DIR=${PROJECT_BINARY_DIR}"
               TIMEOUT 300)
endfunction()
