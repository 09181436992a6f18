# The "quick" label: the tests a newcomer runs first (ctest -L quick).
#
# gtest_discover_tests cannot pass a list of labels to the tests it finds, so
# fountain_label_quick_gtests gives them "quick" beside their own label
# afterwards: ctest reads the list each discovery leaves (its TEST_LIST) and
# sets both labels on every test of it but those named after EXCEPT. Call it
# after the gtest_discover_tests calls it names.
#
#   fountain_label_quick_gtests(LABEL gl LISTS gl_tests_TESTS EXCEPT Suite.Test ...)
function(fountain_label_quick_gtests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "LABEL" "LISTS;EXCEPT")
  string(REPLACE ";" " " except "${arg_EXCEPT}")
  set(script "set(except ${except})\n")
  foreach(test_list ${arg_LISTS})
    string(APPEND script
      "foreach(name IN LISTS ${test_list})\n"
      "  list(FIND except \"\${name}\" at)\n"
      "  if(at EQUAL -1)\n"
      "    set_tests_properties(\"\${name}\" PROPERTIES LABELS \"${arg_LABEL};quick\")\n"
      "  endif()\n"
      "endforeach()\n")
  endforeach()
  string(MD5 name "${arg_LISTS}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/quick_${arg_LABEL}_${name}.cmake)
  file(WRITE ${file} "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
