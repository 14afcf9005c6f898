# Renders packaging/stock.svg into the PNG sizes of the hicolor icon theme, at build time, laid
# out as the theme's folders: ${STOCK_ICON_DIR}/<N>x<N>/apps/<application id>.png.
# STOCK_ICON_IMAGES lists the files; the target stock_icon_images makes them.
find_program(STOCK_RSVG_CONVERT rsvg-convert REQUIRED)

set(STOCK_ICON_SOURCE ${CMAKE_CURRENT_LIST_DIR}/stock.svg)
set(STOCK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(STOCK_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(STOCK_ICON_IMAGES)
foreach(size IN LISTS STOCK_ICON_SIZES)
    set(image ${STOCK_ICON_DIR}/${size}x${size}/apps/${STOCK_APP_ID}.png)
    add_custom_command(OUTPUT ${image}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${STOCK_ICON_DIR}/${size}x${size}/apps
        COMMAND ${STOCK_RSVG_CONVERT} --width ${size} --height ${size} --format png
                --output ${image} ${STOCK_ICON_SOURCE}
        DEPENDS ${STOCK_ICON_SOURCE}
        COMMENT "Rendering the ${size} pixel icon"
        VERBATIM)
    list(APPEND STOCK_ICON_IMAGES ${image})
endforeach()
add_custom_target(stock_icon_images ALL DEPENDS ${STOCK_ICON_IMAGES})
