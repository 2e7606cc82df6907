# Finds the libraries of packages.txt and lists those that each layer links.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost REQUIRED)
find_package(Protobuf REQUIRED)
find_package(FLEX REQUIRED)
find_package(BISON REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_library(TF_ROARING roaring REQUIRED)

# The system's interpreter, because the tests use the system's Python packages.
find_program(TF_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

pkg_check_modules(BASEKIT_DEPS REQUIRED icu-uc icu-i18n openssl zlib libqpdf libpng libjpeg)
pkg_check_modules(DATACORE_DEPS REQUIRED sqlite3 jsoncpp libcurl odbc)
pkg_check_modules(ENGINE_DEPS REQUIRED libxml-2.0 libxslt libexslt libetpan libsasl2)

set(TF_BASEKIT_LIBRARIES ${BASEKIT_DEPS_LINK_LIBRARIES} Threads::Threads ${CMAKE_DL_LIBS})
set(TF_DATACORE_LIBRARIES ${TF_BASEKIT_LIBRARIES} ${DATACORE_DEPS_LINK_LIBRARIES} ${TF_ROARING})
set(TF_ENGINE_LIBRARIES ${TF_DATACORE_LIBRARIES} ${ENGINE_DEPS_LINK_LIBRARIES} ${Protobuf_LIBRARIES})

include_directories(SYSTEM ${BASEKIT_DEPS_INCLUDE_DIRS} ${DATACORE_DEPS_INCLUDE_DIRS} ${ENGINE_DEPS_INCLUDE_DIRS})
