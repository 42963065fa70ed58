# Everything comes from Debian packages; nothing is fetched at build time.
find_package(JUCE CONFIG REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile>=1.1)  # the render tool's inputs, MP3 included
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)            # the render tool's rate conversion
pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3)           # spectra in the render tool's tests
