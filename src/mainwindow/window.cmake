# The main window with its actions, pictures and general error handler, and the program.
add_library(stock_mainwindow STATIC
    action_icons.cpp
    command_report.cpp
    csv_decimal_separator.cpp
    desktop_identity.cpp
    error_handler.cpp
    find_serial_dialog.cpp
    header_click.cpp
    help_menu.cpp
    live_updates.cpp
    menu_access_keys.cpp
    run_program.cpp
    scan_detector.cpp
    server_outage.cpp
    sort_marks.cpp
    stock_application.cpp
    stock_cell_painter.cpp
    stock_grid.cpp
    stock_taking_window.cpp
    ustock_main.cpp
    ustock_main_scan.cpp
    wait_cursor.cpp
)
target_link_libraries(stock_mainwindow PUBLIC stock_list stock_store_location stock_editing stock_csv stock_labels_gui stock_dialogs
    Qt6::Widgets)
target_link_libraries(stock_gui INTERFACE stock_mainwindow)

# The application id and the icon's pictures in every size, as the desktop knows them. The
# pictures are rendered at build time; resource format 1 keeps no modification times, so
# programs built at different times are the same, byte for byte.
target_compile_definitions(stock_mainwindow PRIVATE STOCK_APP_ID="${STOCK_APP_ID}"
                                                    STOCK_VERSION="${PROJECT_VERSION}")
qt_add_resources(stock_mainwindow "program_icon" PREFIX "/icons" BASE ${STOCK_ICON_DIR}
    FILES ${STOCK_ICON_IMAGES} OPTIONS --format-version 1)
# The manual the Help menu shows is the README the program was built with, and the picture it
# shows, under the path the README names it by.
qt_add_resources(stock_mainwindow "manual" PREFIX "/manual" BASE ${PROJECT_SOURCE_DIR}
    FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/main-window.png
    OPTIONS --format-version 1)

# The program; its command line is answered before the application (and a display) starts.
add_executable(stock main.cpp program_options.cpp)
target_link_libraries(stock PRIVATE stock_gui)
target_compile_definitions(stock PRIVATE STOCK_VERSION="${PROJECT_VERSION}")
