; SPDX-License-Identifier: GPL-3.0-or-later
; Counts on port B of a 16F84. Assembled with:
;   gpasm -o vilkku_16f84.hex vilkku_16f84.asm
        processor 16f84
        radix   hex

STATUS  equ     0x03
PORTB   equ     0x06
TRISB   equ     0x86
RP0     equ     5

        __CONFIG 0x3FF1            ; XT oscillator, watchdog off, power-up timer on
        __IDLOCS 0x1234            ; one digit per ID word: 1, 2, 3, 4

        org     0x000
        goto    alku               ; 0x2805
        org     0x004
        retfie                     ; 0x0009
alku    bsf     STATUS, RP0        ; 0x1683
        clrf    TRISB & 0x7F       ; 0x0186
        bcf     STATUS, RP0        ; 0x1283
silmukka
        incf    PORTB, f           ; 0x0A86
        goto    silmukka           ; 0x2808

        org     0x2100
        de      0x01, 0x02, "AB", 0xFF
        end
