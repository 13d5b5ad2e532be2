# Writes INPUT into OUTPUT as the C string SYMBOL.
file(READ "${INPUT}" text)
file(WRITE "${OUTPUT}" "extern \"C\" const char ${SYMBOL}[];\nextern \"C\" const char ${SYMBOL}[] = R\"velmo_text(${text})velmo_text\";\n")
