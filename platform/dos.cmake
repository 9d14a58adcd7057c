# DOS files, names, drives and directories.
target_sources(pelmorix_platform PRIVATE
  dos_names.cpp
  pascal_file.cpp
)
target_sources(pelmorix_host PRIVATE
  host_drives.cpp
  host_errno.cpp
  host_files.cpp
)
target_sources(pelmorix_platform_doubles PRIVATE
  faulty_files.cpp
)
