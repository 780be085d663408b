# The web tests use the web host's own parts and the receiver simulator.
target_link_libraries(test_web PRIVATE orbiline_web)
add_dependencies(test_web orbiline-sim)
