add_stock_test(window_tests
    SOURCES
        window_fixture.cpp
        window_start_test.cpp
        window_find_test.cpp
        window_commands_test.cpp
        window_errors_test.cpp
        window_csv_test.cpp
        window_labels_test.cpp
        window_icons_test.cpp
        desktop_identity_test.cpp
        window_damaged_store_test.cpp
        window_damaged_config_test.cpp
        dialog_runner_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/store/sqlite_probe.cpp
    LIBS stock_mainwindow SQLite::SQLite3
)
# Where the build puts the desktop entry and the icon theme's pictures that the package installs.
target_compile_definitions(window_tests PRIVATE STOCK_PACKAGING_DIR="${PROJECT_BINARY_DIR}/packaging"
    STOCK_ICON_DIR="${STOCK_ICON_DIR}")
