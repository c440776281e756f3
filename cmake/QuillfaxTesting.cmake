# quillfax_add_test(NAME SOURCES a.cpp ... [QT [SCREENS config.json]] [LIBS lib ...]
#                   [ENVIRONMENT VAR=value ...])
# A core test links GoogleTest; a QT test is a QtTest executable run on the offscreen platform
# that links the window library (SCREENS: on the offscreen screens of that file instead of its one
# 800 x 600 screen). Every test states in LIBS the libraries it uses besides (a core
# layer brings those below it); none recompiles the core. A test sees the folder tests/ (its
# suite's helpers) and the headers of the libraries it links, nothing else of the tree.
function(quillfax_add_test name)
  cmake_parse_arguments(T "QT" "SCREENS" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  quillfax_include_folders(${name} PRIVATE tests)
  quillfax_set_warnings(${name})
  if(T_QT)
    target_link_libraries(${name} PRIVATE quillfax_ui Qt6::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    if(T_SCREENS)
      list(APPEND T_ENVIRONMENT QT_QPA_PLATFORM=offscreen:configfile=${T_SCREENS})
    else()
      list(APPEND T_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    if(QUILLFAX_SANITIZE)
      list(APPEND T_ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/ui/lsan-suppressions.txt")
    endif()
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()
