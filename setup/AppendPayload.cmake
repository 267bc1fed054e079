# Writes OUT = PROGRAM + PAYLOAD + "\n<payload size>|DRUMLIN-PAYLOAD\n", executable.
file(SIZE ${PAYLOAD} size)
execute_process(COMMAND cat ${PROGRAM} ${PAYLOAD} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${OUT}")
endif()
file(APPEND ${OUT}.tmp "\n${size}|DRUMLIN-PAYLOAD\n")
file(CHMOD ${OUT}.tmp PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
file(RENAME ${OUT}.tmp ${OUT})
