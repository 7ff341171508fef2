target_link_libraries(${name} PRIVATE typoria_exercise_save typoria_store)
