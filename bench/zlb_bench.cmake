target_link_libraries(${name} PRIVATE typoria_resources typoria_zlbwriter ZLIB::ZLIB)
