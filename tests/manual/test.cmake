# The pages it reads are made by the build (cmake/Package.cmake).
add_dependencies(test_${name} orbiline_installed_files orbiline-export orbiline-sim)
