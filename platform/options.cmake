# The command-line options every program answers: --help and --version.
target_sources(pelmorix_platform PRIVATE standard_options.cpp)
