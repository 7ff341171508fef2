find_package(SQLite3 REQUIRED)
target_link_libraries(${name} PRIVATE typoria_store SQLite::SQLite3)
