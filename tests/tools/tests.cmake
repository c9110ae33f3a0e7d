# The tools tests run the built programs.
if(TARGET geoxf)
  add_dependencies(${name} geoxf)
endif()
