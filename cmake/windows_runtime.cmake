# The DLLs that the Windows programs load, copied beside them in the build
# folder, where Windows looks first: the MinGW runtime and, for the whole
# program, Qt's libraries and the plugins it loads from the program's folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(mingw_runtime_dir "${libgcc}" DIRECTORY)
set(runtime_copies "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    find_file(runtime_${dll} ${dll} PATHS ${mingw_runtime_dir} /usr/x86_64-w64-mingw32/lib
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    list(APPEND runtime_copies ${runtime_${dll}} .)
endforeach()

if(NOT GRYNDLE_CORE_ONLY)
    find_package(Qt6 REQUIRED COMPONENTS Core)
    get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(qt_prefix "${qt_core}/../.." ABSOLUTE)
    foreach(library Core Gui Widgets Test)
        list(APPEND runtime_copies ${qt_prefix}/bin/Qt6${library}.dll .)
    endforeach()
    # offscreen and minimal for the tests; the program itself loads windows and the style.
    foreach(plugin platforms/qwindows platforms/qoffscreen platforms/qminimal styles/qwindowsvistastyle)
        get_filename_component(folder ${plugin} DIRECTORY)
        list(APPEND runtime_copies ${qt_prefix}/plugins/${plugin}.dll ${folder})
    endforeach()
endif()

set(runtime_commands "")
set(runtime_outputs "")
while(runtime_copies)
    list(POP_FRONT runtime_copies source folder)
    get_filename_component(name ${source} NAME)
    set(target ${CMAKE_BINARY_DIR}/${folder}/${name})
    add_custom_command(OUTPUT ${target} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${target}
        DEPENDS ${source} VERBATIM)
    list(APPEND runtime_outputs ${target})
endwhile()
add_custom_target(gryndle-windows-runtime ALL DEPENDS ${runtime_outputs})
