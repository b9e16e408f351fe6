; SPDX-License-Identifier: GPL-3.0-or-later
; A 16F877 program with code in two pages, a look-up table, the last two
; words of program memory and EEPROM data. Assembled with:
;   gpasm -o taulu_16f877.hex taulu_16f877.asm
        processor 16f877
        radix   hex

PCLATH  equ     0x0A
PCL     equ     0x02

        __CONFIG 0x3F3A            ; HS oscillator, watchdog off, low-voltage programming off
        __IDLOCS 0xABCD            ; one digit per ID word: A, B, C, D

        org     0x0000
        movlw   0x08               ; 0x3008
        movwf   PCLATH             ; 0x008A
        goto    0x0800             ; 0x2800 (PCLATH selects page 1)

        org     0x0800
        movlw   0x03               ; 0x3003
        call    taulu              ; 0x2006 (the low 11 bits of 0x0806)
        sleep                      ; 0x0063
        goto    0x0802             ; 0x2802
        org     0x0806
taulu   addwf   PCL, f             ; 0x0782
        retlw   0x10               ; 0x3410
        retlw   0x20               ; 0x3420
        retlw   0x30               ; 0x3430
        retlw   0x3F               ; 0x343F

        org     0x1FFE
        dw      0x3FFF, 0x1234     ; the last two words of program memory

        org     0x2100
        de      0x55, 0xAA
        de      "OK", 0x81, 0x00
        end
