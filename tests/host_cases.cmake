# The table of host cases (host_cases.tsv), made into a header for the test
# programs that pose its rows; the page's tests read the file itself.
file(READ ${CMAKE_SOURCE_DIR}/tests/host_cases.tsv HOST_CASES_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host_cases.tsv)
configure_file(${CMAKE_SOURCE_DIR}/tests/host_cases.h.in ${CMAKE_BINARY_DIR}/generated/tests/host_cases_table.h @ONLY)
set(ZORPA_HOST_CASES_INCLUDE ${CMAKE_BINARY_DIR}/generated)
