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
# Serialized mode: the program's connection lives on the main thread, but
# the COMMIT of a chunk of the queue runs on a worker so the main thread does
# not wait for the disk; with the connection's mutex, a call the main thread
# makes meanwhile waits for that commit instead of racing it.
# A file operation Windows refuses (access denied, a sharing violation) is
# tried again two times, 10 and 20 ms later, instead of ten times over
# 1.4 s: the connection's statements run on the main thread, and a file that stays
# refused (made immutable, a read-only medium) would stop the windows and the
# taking of matches that long at every store. What a short retry misses
# waits in the queue and is tried again shortly.
target_compile_definitions(sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0 SQLITE_THREADSAFE=1
  SQLITE_WIN32_IOERR_RETRY=2 SQLITE_WIN32_IOERR_RETRY_DELAY=10)
target_compile_options(sqlite3 PRIVATE -O2 -w)
