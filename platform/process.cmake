# Child processes, environment, expanded memory and the memory arena.
target_sources(pelmorix_platform PRIVATE
  dos_environment.cpp
)
target_sources(pelmorix_host PRIVATE
  arena.cpp
  emulated_ems.cpp
  host_dos_info.cpp
  host_process.cpp
  vectors.cpp
)
target_sources(pelmorix_platform_doubles PRIVATE
  fake_process.cpp
  faulty_ems.cpp
  faulty_memory_block.cpp
)
