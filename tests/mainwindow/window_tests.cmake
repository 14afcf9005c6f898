add_stock_test(window_tests GUI
    SOURCES
        window_fixture.cpp
        window_start_test.cpp
        window_find_test.cpp
        window_scan_test.cpp
        window_label_scan_test.cpp
        window_stock_taking_test.cpp
        key_typing.cpp
        window_commands_test.cpp
        window_errors_test.cpp
        window_csv_test.cpp
        window_conveniences_test.cpp
        window_labels_test.cpp
        window_icons_test.cpp
        desktop_identity_test.cpp
        window_damaged_store_test.cpp
        window_damaged_config_test.cpp
        window_server_store_test.cpp
        window_server_outage_test.cpp
        window_live_updates_test.cpp
        list_test_records.cpp
        grid_cell_painter_test.cpp
        grid_header_click_test.cpp
        grid_sort_marks_test.cpp
    LIBS stock_mainwindow stock_sqlite_probe stock_test_server
)
# Where the build puts the desktop entry and the icon theme's pictures that the package installs.
target_compile_definitions(window_tests PRIVATE STOCK_PACKAGING_DIR="${PROJECT_BINARY_DIR}/packaging"
    STOCK_ICON_DIR="${STOCK_ICON_DIR}")

# A stock-taking a test kills while it scans.
add_executable(stock_count_child stock_count_child.cpp)
target_link_libraries(stock_count_child PRIVATE stock_list)
target_compile_definitions(window_tests PRIVATE STOCK_COUNT_CHILD_PATH="$<TARGET_FILE:stock_count_child>")
add_dependencies(window_tests stock_count_child)
# Another copy of the program on the same store, in a process of its own.
add_executable(second_window second_window.cpp ../support/scripted_dialog_runner.cpp)
target_link_libraries(second_window PRIVATE stock_mainwindow stock_test_support GTest::gtest
    Qt6::Test)
target_compile_definitions(window_tests PRIVATE SECOND_WINDOW_PATH="$<TARGET_FILE:second_window>")
add_dependencies(window_tests second_window)
