find_package(Qt6 REQUIRED COMPONENTS Core Sql)
target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Sql)
# The built program folder that is copied and started (TYPORIA_PROGRAM_DIR in the environment wins).
target_compile_definitions(${name} PRIVATE TYPORIA_DEFAULT_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
add_dependencies(${name} typoria typoria_data)
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The floor: a bare Qt window with a text editor, measured in the same run.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(memory_floor ${CMAKE_CURRENT_SOURCE_DIR}/memory_floor.cpp)
target_link_libraries(memory_floor PRIVATE Qt6::Widgets)
add_dependencies(${name} memory_floor)
target_compile_definitions(${name} PRIVATE TYPORIA_MEMORY_FLOOR="$<TARGET_FILE:memory_floor>")
