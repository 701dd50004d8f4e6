# Tk's listbox with the list benchmark's workload: ROWS rows added before
# the window shows, the window shown, paged to the end, the last row
# selected and shown, the rows cleared.  Prints the same lines as
# bench_list_rows (phase, time, peak memory growth); Tk does not tell the
# X requests it sends, so that column is "-".
#
#   wish bench/tk/list_rows.tcl [ROWS]
set rows [expr {$argc > 0 ? [lindex $argv 0] : 100000}]

proc peak {} {
    set f [open /proc/self/status]
    set s [read $f]
    close $f
    regexp {VmHWM:\s+(\d+)} $s -> kb
    return $kb
}
proc phase {name body} {
    set kb [peak]
    set t [clock microseconds]
    uplevel 1 $body
    update
    set ms [expr {([clock microseconds] - $t) / 1000.0}]
    puts [format "%-8s %10.1f ms %10d kB %10s requests" $name $ms [expr {[peak] - $kb}] -]
}

wm withdraw .
listbox .l -width 50 -height 30 -selectmode browse
phase fill {
    for {set i 0} {$i < $rows} {incr i} {
        .l insert end [format "row %d\t%d\tkind %d" [expr {$i + 1}] [expr {($i * 7919) % 100000}] [expr {$i % 7}]]
    }
}
phase show {
    pack .l
    wm deiconify .
}
phase pages {
    while {[lindex [.l yview] 1] < 1.0} {
        .l yview scroll 1 pages
        update
    }
}
phase end {
    .l selection set end
    .l see end
}
phase clear {
    .l delete 0 end
}
exit
