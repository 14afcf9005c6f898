# The main window with its actions, pictures and general error handler, and the program.
add_library(stock_mainwindow STATIC
    action_icons.cpp
    error_handler.cpp
    run_program.cpp
    stock_application.cpp
    stock_grid.cpp
    ustock_main.cpp
)
target_link_libraries(stock_mainwindow PUBLIC stock_list stock_editing stock_csv stock_labels_gui stock_dialog_runner
    Qt6::Widgets)
target_link_libraries(stock_gui INTERFACE stock_mainwindow)

add_executable(stock main.cpp)
target_link_libraries(stock PRIVATE stock_gui)
