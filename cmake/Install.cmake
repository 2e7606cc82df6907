# Installs the libraries, their headers and the CMake package, in which they are TFEngine::TFEngine and so on.

include(CMakePackageConfigHelpers)

set(headers ${CMAKE_INSTALL_INCLUDEDIR}/tfengine)
set(package ${CMAKE_INSTALL_LIBDIR}/cmake/TFEngine)

target_compile_features(Basekit PUBLIC cxx_std_20)
# The folders of the libraries whose headers installed headers include, where a compiler does not look by itself.
foreach(layer IN ITEMS BASEKIT DATACORE ENGINE)
    string(TOLOWER ${layer} folder)
    get_target_property(library ${folder}_generated TF_LIBRARY)
    foreach(folder IN LISTS ${layer}_DEPS_INCLUDE_DIRS)
        target_include_directories(${library} SYSTEM INTERFACE $<INSTALL_INTERFACE:${folder}>)
    endforeach()
endforeach()
install(TARGETS Basekit DataCore TFEngine TFHost EXPORT TFEngine INCLUDES DESTINATION ${headers})
install(DIRECTORY src/ ${TF_GENERATED_DIR}/ DESTINATION ${headers} FILES_MATCHING PATTERN *.h PATTERN cli EXCLUDE)

install(EXPORT TFEngine NAMESPACE TFEngine:: FILE TFEngineConfig.cmake DESTINATION ${package})
write_basic_package_version_file(TFEngineConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TFEngineConfigVersion.cmake DESTINATION ${package})
