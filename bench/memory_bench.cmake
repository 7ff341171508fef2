find_package(Qt6 REQUIRED COMPONENTS Core Sql)
target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Sql)
# The built program folder that is copied and started (TYPORIA_PROGRAM_DIR in the environment wins).
target_compile_definitions(${name} PRIVATE TYPORIA_DEFAULT_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
add_dependencies(${name} typoria typoria_data)
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
