# SQLite comes from Debian's own source package: the amalgamation is made once
# per build tree and kept there (never in the repository).
set(SQLITE_DIR ${CMAKE_BINARY_DIR}/sqlite)
if(NOT EXISTS ${SQLITE_DIR}/sqlite3.c OR NOT EXISTS ${SQLITE_DIR}/sqlite3.h)
  message(STATUS "Making the SQLite amalgamation from Debian's source package")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX bash ${CMAKE_SOURCE_DIR}/tools/setup/make-sqlite.sh ${SQLITE_DIR}
    RESULT_VARIABLE sqlite_rc)
  if(NOT sqlite_rc EQUAL 0)
    message(FATAL_ERROR "Could not make the SQLite amalgamation (see above)")
  endif()
endif()

add_library(sqlite3 STATIC ${SQLITE_DIR}/sqlite3.c)
target_include_directories(sqlite3 PUBLIC ${SQLITE_DIR})
# Multi-thread mode: the one connection lives on the main thread only, so
# the per-call connection mutex of serialized mode buys nothing; it cost a
# third of reading every row of a long history.
target_compile_definitions(sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0 SQLITE_THREADSAFE=2)
target_compile_options(sqlite3 PRIVATE -O2 -w)
