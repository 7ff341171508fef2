target_link_libraries(${name} PRIVATE typoria_store typoria_stats)
