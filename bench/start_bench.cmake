find_package(Qt6 REQUIRED COMPONENTS Core Sql Widgets)
target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Sql)
# The floor: a bare Qt window holding a text editor, started beside the program.
add_executable(start_floor ${CMAKE_CURRENT_SOURCE_DIR}/start_floor.cpp)
target_link_libraries(start_floor PRIVATE Qt6::Widgets)
# The built program folder that is copied and started (TYPORIA_PROGRAM_DIR in the environment wins).
target_compile_definitions(${name} PRIVATE TYPORIA_DEFAULT_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}"
                                           START_FLOOR_PATH="$<TARGET_FILE:start_floor>")
add_dependencies(${name} typoria typoria_data start_floor)
# Run by "ctest -L bench" in a build configured with -DTYPORIA_BENCH_CTEST=ON, never in the
# default run.
if(TYPORIA_BENCH_CTEST)
  add_test(NAME start_bench COMMAND ${name} --rounds 9)
  set_tests_properties(start_bench PROPERTIES LABELS bench RUN_SERIAL TRUE TIMEOUT 900)
endif()
