/* What the diagnostics of the library's hash tables share. */
#ifndef KETREL_CORE_DIAGNOSTICS_INTERNAL_H
#define KETREL_CORE_DIAGNOSTICS_INTERNAL_H

namespace kt_internal {

// Prints the fill of a hash table's buckets for the diagnostics: the bucket
// numbers, the count of each, and the totals.  Returns the difference
// between the fullest and the emptiest bucket.
int printBucketFill(const int *fill, int buckets);

}  // namespace kt_internal

#endif
