# The list behind the grid: rows and cell texts, filter, sort criteria, the saved column order
# (kept in config.ini). No widgets, so stock-cli links it too.
add_library(stock_list STATIC
    cell_text.cpp
    column_order.cpp
    row_comparison.cpp
    row_sort.cpp
    selection_sync.cpp
    stock_columns.cpp
    stock_count.cpp
    stock_count_log.cpp
    stock_list_loader.cpp
    stock_list_model.cpp
    uSortObj.cpp
)
target_link_libraries(stock_list PUBLIC stock_store Qt6::Core Qt6::Gui)
target_link_libraries(stock_core INTERFACE stock_list)
