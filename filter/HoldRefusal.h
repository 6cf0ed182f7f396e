// The safety rule of held jobs: a job whose hold ticket asks for a held type but whose user name
// (or password) would not reach the printer is refused instead of printed in the open.
#pragma once

// For a present hold ticket already read: when the ticket asks for a held type (PrintType 2 to 5)
// and its user name is empty as the header would send it (missing, or emptied by decoding,
// conversion, its length limit or the removal of unsafe bytes), or, for types 2 and 5, a password
// that argv[5] carries comes out empty, writes one "ERROR:" line naming the field (never its
// value) to the status stream and returns true: the job must then send nothing.
bool RefuseUnsafeHoldTicket(char* argv[]);
