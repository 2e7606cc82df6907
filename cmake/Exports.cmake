# The symbols that the libraries export: the library's own namespaces, the few names outside them that its interface
# gives (the wrappers of the mail library, the JSON writer and the C interface of the virtual file system), and nothing
# else. Instantiations of templates of other libraries, and code that flex, bison and protoc generate for the library's
# own use, stay inside the library that made them, so that a host with its own copy of those libraries never meets two.

set(TF_EXPORTED_NAMES Zelto TFStyle TFLayoutPB TFXWB tffs_imp tf_etpan Json::TFStreamWriterBuilder)
set(TF_EXPORTED_C_NAMES "TFFS*" "tffs_*")
# The generated headers of the stored messages declare protobuf's constructor of each message in an arena, and the
# library defines it: a host that sets a message field needs it.
set(TF_EXPORTED_PATTERNS "_ZN6google8protobuf5Arena18CreateMaybeMessageIN10TFLayoutPB*")

# Writes the version script that exports those names to `file`. The patterns are mangled names: a demangled pattern
# would also match an instantiation of another library's template whose return type is one of ours.
function(tf_write_exports file)
    set(patterns ${TF_EXPORTED_C_NAMES} ${TF_EXPORTED_PATTERNS})
    foreach(name IN LISTS TF_EXPORTED_NAMES)
        string(REPLACE "::" ";" parts ${name})
        set(mangled "")
        foreach(part IN LISTS parts)
            string(LENGTH ${part} length)
            string(APPEND mangled ${length}${part})
        endforeach()
        list(LENGTH parts depth)
        # Members and nested names, with the qualifiers of member functions.
        foreach(qualifier IN ITEMS "" K R O KR KO V VK)
            list(APPEND patterns "_ZN${qualifier}${mangled}*" "_ZZN${qualifier}${mangled}*" "_ZGVZN${qualifier}${mangled}*"
                 "_ZThn*_N${qualifier}${mangled}*" "_ZTv*_N${qualifier}${mangled}*")
        endforeach()
        # Tables, type information, guards and thread-local wrappers of nested names, and of a class at the top.
        foreach(special IN ITEMS TV TI TS TT TC TH TW GV GR)
            list(APPEND patterns "_Z${special}N${mangled}*")
            if(depth EQUAL 1)
                list(APPEND patterns "_Z${special}${mangled}*")
            endif()
        endforeach()
    endforeach()
    list(JOIN patterns ";\n        " lines)
    file(CONFIGURE OUTPUT ${file} CONTENT "{\n    global:\n        ${lines};\n    local: *;\n};\n")
endfunction()

set(TF_EXPORTS_SCRIPT ${PROJECT_BINARY_DIR}/exports.map)
tf_write_exports(${TF_EXPORTS_SCRIPT})
