# Every third-party library comes from Debian packages (scripts/install-deps). Each is looked for
# only when something that is built needs it.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
# highgui is left out: it links Qt 5, which must never load beside the screens' Qt 6.
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs videoio)
# The sandbox service.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

if(ORVID_BUILD_SCREENS)
  find_package(dlib REQUIRED)
  find_package(GIF REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
  pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
endif()
if(ORVID_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORVID_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
