# The stock list: model, filter, sorting, column order and the list command of stock-cli.
add_stock_test(list_tests
    SOURCES
        list_test_records.cpp
        list_sort_test.cpp
        list_model_test.cpp
        list_live_rows_test.cpp
        list_loader_test.cpp
        list_column_order_test.cpp
        list_cli_test.cpp
        stock_count_test.cpp
    LIBS stock_list stock_cli_list SQLite::SQLite3 Qt6::Test
)
