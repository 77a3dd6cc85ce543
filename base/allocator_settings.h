#pragma once

// Makes the C library's allocator hand every block of a megabyte or more
// straight back to the system when it is freed. Decoded frames and row
// buffers of many megabytes come and go on every worker thread; kept in the
// threads' own pools, they raise the process's peak with each thread. Call
// once at start-up, before other threads exist. Does nothing where the
// allocator has no such setting.
void ReturnLargeBlocksToTheSystem();
