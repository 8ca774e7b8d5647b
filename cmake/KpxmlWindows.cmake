# What only the Windows build needs: the programs' icon and version information.
enable_language(RC)

# The icon as Windows wants it, made from the SVG at build time: PNG pictures of the sizes
# Explorer and the taskbar pick from, packed into one .ico.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KPXML_ICO ${PROJECT_BINARY_DIR}/windows/kpxml.ico)
set(kpxml_icon_svg ${PROJECT_SOURCE_DIR}/dist/org.kpxml.kpxml.svg)
set(kpxml_icon_pngs)
foreach(size 16 20 24 32 40 48 64 256)
    set(png ${PROJECT_BINARY_DIR}/windows/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${kpxml_icon_svg}
        DEPENDS ${kpxml_icon_svg} VERBATIM)
    list(APPEND kpxml_icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${KPXML_ICO}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/windows/make_ico.py ${KPXML_ICO}
            ${kpxml_icon_pngs}
    DEPENDS ${kpxml_icon_pngs} ${PROJECT_SOURCE_DIR}/scripts/windows/make_ico.py VERBATIM)
add_custom_target(kpxml_ico DEPENDS ${KPXML_ICO})

# Gives an executable the icon and a version resource naming it and describing it.
function(kpxml_windows_resources target description)
    set(KPXML_EXE ${target})
    set(KPXML_DESCRIPTION ${description})
    set(rc ${PROJECT_BINARY_DIR}/windows/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/src/app/kpxml.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KPXML_ICO})
    add_dependencies(${target} kpxml_ico)
endfunction()
