# Moves the lines between "// clang-format off" and "// clang-format on" so
# that the first of them starts where the marker does. The formatter indents
# the markers with the code around them but leaves the table between them as
# written, so a table in a namespace whose indentation changed would otherwise
# stay where it was. Prints the file, with every table that moved moved; exits
# 3 when one moved (tools/check-format.sh).
function indent (s)
{
    match (s, /^ */)
    return RLENGTH
}

{
    line[NR] = $0
}

END {
    moved = 0

    for (i = 1; i <= NR; ++i)
    {
        if (line[i] !~ /^ *\/\/ clang-format off *$/)
            continue

        end = i + 1
        while (end <= NR && line[end] !~ /^ *\/\/ clang-format on *$/)
            ++end

        first = i + 1
        while (first < end && line[first] ~ /^ *$/)
            ++first

        delta = first < end ? indent(line[i]) - indent(line[first]) : 0

        for (k = i + 1; k < end && delta < 0; ++k)
            if (line[k] !~ /^ *$/ && indent(line[k]) + delta < 0)
                delta = 0

        if (delta != 0)
        {
            moved = 1
            for (k = i + 1; k < end; ++k)
            {
                if (line[k] ~ /^ *$/)
                    continue
                if (delta > 0)
                    line[k] = sprintf ("%" delta "s", "") line[k]
                else
                    line[k] = substr (line[k], 1 - delta)
            }
        }

        i = end
    }

    for (i = 1; i <= NR; ++i)
        print line[i]

    exit moved ? 3 : 0
}
