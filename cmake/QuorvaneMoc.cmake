# moc for a library's headers, run without include paths.
#
# AUTOMOC hands moc every include path of the target, and moc then reads the
# Qt headers behind each of ours: about 0.6 s a header, minutes for the
# windows' library on two cores. Ours need none of them (moc knows Q_OBJECT,
# signals, slots and properties by itself); without include paths it takes
# about 0.04 s a header. Every header goes through moc, as with AUTOMOC, so
# that a Q_OBJECT added later needs no new configure run; a header without
# one gives an empty file. The results compile in one file per library.
function(quorvane_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  get_target_property(sources ${target} SOURCES)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(includes "")
  set(outputs "")
  foreach(header IN LISTS sources)
    if(NOT header MATCHES "\\.h$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${header})
    string(REGEX REPLACE "[/.]" "_" name ${rel})
    set(out ${outdir}/moc_${name}.cpp)
    add_custom_command(OUTPUT ${out}
                       COMMAND Qt6::moc --no-notes ${header} -o ${out}
                       DEPENDS ${header} Qt6::moc
                       COMMENT "moc ${rel}" VERBATIM)
    string(APPEND includes "#include \"moc_${name}.cpp\"\n")
    list(APPEND outputs ${out})
  endforeach()
  set(unit ${outdir}/mocs.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "${includes}")
  set_source_files_properties(${unit} PROPERTIES OBJECT_DEPENDS "${outputs}" SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${unit})
endfunction()
