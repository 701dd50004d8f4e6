# Tk's text widget with the text box benchmark's workload: a 10 MB text of
# 200,000 lines loaded into the empty widget already on the screen and
# shown, a character typed at the start 1000 times (each shown before the
# next) as key events through the widget's bindings, paging down from the
# start to the last line as its Next key does, everything marked (the widget
# offers its mark as PRIMARY) with the cursor and the view at the start,
# the text replaced.
# Prints the same lines as bench_text_box: phase, time, peak memory; Tk
# does not tell the X requests it sends, so that column is "-".
#
#   wish bench/tk/text_box.tcl
set lines 200000

proc peak {} {
    set f [open /proc/self/status]
    set s [read $f]
    close $f
    regexp {VmHWM:\s+(\d+)} $s -> kb
    return $kb
}
proc phase {name steps body} {
    set t [clock microseconds]
    for {set i 0} {$i < $steps} {incr i} {
        uplevel 1 $body
        update idletasks
    }
    update
    set ms [expr {([clock microseconds] - $t) / 1000.0}]
    puts [format "%-8s %10.1f ms %10d KB peak %10s requests" $name $ms [peak] -]
}

# The same 49 bytes and line feed a line as the other two programs.
set text ""
for {set i 0} {$i < $lines} {incr i} {
    append text [string range [format "%08d the quick brown fox jumps over the lazy dog." $i] 0 48] \n
}
puts [format "text: %d bytes in %d lines; %d KB peak before the widget" [string length $text] $lines [peak]]
text .t -width 80 -height 38 -font {Courier 10} -wrap none -undo 0 -exportselection 1
pack .t
focus -force .t
update
phase load 1 {
    .t insert end $text
}
unset text
.t mark set insert 1.0
update
phase type 1000 {
    event generate .t <KeyPress> -keysym x
}
.t mark set insert 1.0
.t see insert
update
set pages 0
set last [expr {int([.t index end]) - 1}]
set t [clock microseconds]
# The Next key's binding, which moves the cursor by the page scrolled;
# sent as an event, it moves one line a key while the widget's line
# metrics wait for the next idle pass.
while {int([.t index insert]) < $last && $pages < $lines} {
    .t yview scroll 1 pages
    .t mark set insert @0,[winfo height .t]
    update idletasks
    incr pages
}
update
puts [format "%-8s %10.1f ms %10d KB peak %10s requests" pages [expr {([clock microseconds] - $t) / 1000.0}] [peak] -]
puts "after paging: $pages pages"
phase mark 1 {
    .t tag add sel 1.0 end
    .t mark set insert 1.0
    .t see insert
}
phase replace 1 {
    .t delete 1.0 end
    .t insert end "a short text\n"
}
exit
