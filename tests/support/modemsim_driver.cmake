# The modem simulator as a child process, for the real-time tests and the measurements: both
# include this file, so the measurements have it with or without the tests.
include_guard(GLOBAL)
if(TARGET modemsim)
  add_library(zonbel_modemsim_driver STATIC ${CMAKE_CURRENT_LIST_DIR}/ModemSimProcess.cpp)
  target_include_directories(zonbel_modemsim_driver PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
  target_link_libraries(zonbel_modemsim_driver PUBLIC zonbel_comm zonbel_qtloop)
  target_compile_definitions(zonbel_modemsim_driver PRIVATE ZONBEL_MODEMSIM="$<TARGET_FILE:modemsim>")
  add_dependencies(zonbel_modemsim_driver modemsim)
endif()
