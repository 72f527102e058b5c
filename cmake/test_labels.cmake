# Run by ctest after it has added the discovered tests (tieba_tests_TESTS):
# each test gets the label of its module, the folder under src/ of the file
# that defines its suite, so that `ctest -L walk` runs the walk's tests. The
# sources are read each time ctest runs, so a new suite is labelled at once.
foreach(source IN LISTS TIEBA_TEST_SOURCES)
  if(NOT source MATCHES "/src/([a-z]+)/")
    continue()
  endif()
  set(module "${CMAKE_MATCH_1}")
  file(STRINGS "${source}" lines REGEX "^TEST(_F)?\\([A-Za-z0-9_]+,")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
    set(tieba_module_of_${suite} "${module}")
  endforeach()
endforeach()
foreach(test IN LISTS tieba_tests_TESTS)
  string(REGEX REPLACE "\\..*" "" suite "${test}")
  if(DEFINED tieba_module_of_${suite})
    set_tests_properties("${test}" PROPERTIES LABELS "${tieba_module_of_${suite}}")
  endif()
endforeach()
