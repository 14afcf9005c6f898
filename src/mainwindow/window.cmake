# The main window with its actions, pictures and general error handler, and the program.
add_library(stock_mainwindow STATIC
    action_icons.cpp
    command_report.cpp
    desktop_identity.cpp
    error_handler.cpp
    header_click.cpp
    help_menu.cpp
    live_updates.cpp
    menu_access_keys.cpp
    run_program.cpp
    sort_marks.cpp
    stock_application.cpp
    stock_cell_painter.cpp
    stock_grid.cpp
    ustock_main.cpp
)
target_link_libraries(stock_mainwindow PUBLIC stock_list stock_store_location stock_editing stock_csv stock_labels_gui stock_dialogs
    Qt6::Widgets)
target_link_libraries(stock_gui INTERFACE stock_mainwindow)

# The application id and the icon's pictures in every size, as the desktop knows them.
target_compile_definitions(stock_mainwindow PRIVATE STOCK_APP_ID="${STOCK_APP_ID}"
                                                    STOCK_VERSION="${PROJECT_VERSION}")
qt_add_resources(stock_mainwindow "program_icon" PREFIX "/icons" BASE ${STOCK_ICON_DIR}
    FILES ${STOCK_ICON_IMAGES})
# The manual the Help menu shows is the README the program was built with.
qt_add_resources(stock_mainwindow "manual" PREFIX "/manual" BASE ${PROJECT_SOURCE_DIR}
    FILES ${PROJECT_SOURCE_DIR}/README.md)

add_executable(stock main.cpp)
target_link_libraries(stock PRIVATE stock_gui)
