# Tk's listbox with the list benchmark's workload: ROWS rows added before
# the listbox shows, the listbox shown in the window already on the screen,
# a tenth more rows appended while it is shown, the selection moved a page
# at a time from the first row to the last, the last row selected from the
# top, the rows cleared.  Prints the same lines as bench_list_rows (phase,
# time, peak memory growth); Tk does not tell the X requests it sends, so
# that column is "-".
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
# Selects row `i` (from 0) and shows it, as the library's list does.
proc choose {i} {
    .l selection clear 0 end
    .l selection set $i
    .l activate $i
    .l see $i
}

listbox .l -width 50 -height 30 -selectmode browse
update
phase fill {
    for {set i 0} {$i < $rows} {incr i} {
        .l insert end [format "row %d\t%d\tkind %d" [expr {$i + 1}] [expr {($i * 7919) % 100000}] [expr {$i % 7}]]
    }
}
phase show {
    pack .l
}
phase append {
    for {set i 0} {$i < $rows / 10} {incr i} {
        .l insert end "appended\t0\tshown"
    }
}
set last [expr {[.l size] - 1}]
set page [.l cget -height]
choose 0
update
set steps 0
phase pages {
    while {[.l curselection] < $last} {
        choose [expr {min([.l curselection] + $page, $last)}]
        update
        incr steps
    }
}
puts "steps    $steps"
choose 0
.l yview 0
update
phase end {
    choose $last
}
phase clear {
    .l delete 0 end
}
exit
